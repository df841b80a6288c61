// The market-only frame: the main frame's bar for a run without a trading login.
#include "KrLoginDlg.h"
#include "KrMainFrame.h"

BEGIN_MESSAGE_MAP(CQuorvaneDlgMarket, CQuorvaneDlg)
ON_MESSAGE(WM_KR_EXITCONFIRM, OnMarketExitConfirmed)
END_MESSAGE_MAP()

CQuorvaneDlgMarket::CQuorvaneDlgMarket(int nFrameWidth)
    : CQuorvaneDlg(nFrameWidth, KR_IDD_MARKETFRAME), m_bNoSavedLayout(0), m_nExitFlag(0) {
  KR_Init();
  m_bNoSavedLayout = 1;
}

// The option quote board over the work area.
void CQuorvaneDlgMarket::OpenStartWindow() {
  KR_ActivaWnd(0, 30000, 30001, CRect(0, 70, m_nWorkW, m_nWorkH));
}

CRect CQuorvaneDlgMarket::GetWndRect(int nWndId, __int64 nInstance) const {
  CRect rc = SavedRect(nWndId, nInstance);
  if (nWndId == 30001 || nWndId == 40002) rc = CRect(0, 70, m_nWorkW, m_nWorkH);
  if (nWndId == 50004) rc = CRect(270, 171, 0, 0);
  return rc;
}

BOOL CQuorvaneDlgMarket::FramePlaces(int nWndId) const {
  return nWndId == 30001 || nWndId == 40002 || nWndId == 50004;
}

void CQuorvaneDlgMarket::FillToolMenu(CMenu& menu, UINT nButton) {
  if (nButton == KR_BAR_TRADE) {
    AppendMenuItem(menu, 24001, "进入期权交易");
    return;
  }
  if (nButton != KR_BAR_TOOL) {
    CQuorvaneDlg::FillToolMenu(menu, nButton);
    return;
  }
  int id = 21011;
  for (const KR_struRegitWnd& r : m_regs) {
    if (r.group != 10000 || r.wndId == 10003) continue;
    AppendMenuItem(menu, id, r.caption);
    m_cmdMap.InsertIfAbsent(id, r.wndId);
    ++id;
  }
  m_nNextCmd = id;
  AppendFixedToolItems(menu);
}

// Every trade command opens the login; a login that is not cancelled ends this frame for the full one.
void CQuorvaneDlgMarket::OpenWindowCommand(int group, int nCmd) {
  if (group != 40000) {
    CQuorvaneDlg::OpenWindowCommand(group, nCmd);
    return;
  }
  CDlg_Login* login = CKR_StartupParts::Current()->MakeLogin();
  login->SetMarketFrame(1);
  const INT_PTR result = login->DoModal();
  delete login;
  if (result != IDCANCEL) EndDialog(IDOK);
}

// A refusing hub keeps the frame running; a confirmed exit dialog ends the run.
LRESULT CQuorvaneDlgMarket::OnExitRequest(WPARAM, LPARAM) {
  if (KR_BeforExitSystem() == -1) return 1;
  CKR_Exit_Dlg dlg;
  dlg.SetNotifyWnd(m_hWnd);
  if (dlg.DoModal() == IDOK) {
    m_nExitFlag = 1;
    EndDialog(IDOK);
  }
  return 1;
}

// Reached after command 21004's exit dialog: as the full frame, and the run ends too.
LRESULT CQuorvaneDlgMarket::OnMarketExitConfirmed(WPARAM wParam, LPARAM lParam) {
  m_nExitFlag = 1;
  return OnExitConfirmed(wParam, lParam);
}
