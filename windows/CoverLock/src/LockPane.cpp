// The pane of the lock and unlock window, its list and the host dialog.
#include <algorithm>
#include <cstring>

#include "KrAfxFields.h"
#include "KrCoverLock.h"
#include "KrQueryColumns.h"
#include "KrShellWidgets.h"
#include "KrWindowKeys.h"

// ---- the list

BEGIN_MESSAGE_MAP(CKR_ListLockSwitch, CKR_Com_ListCtrl)
  ON_WM_RBUTTONDOWN()
  ON_COMMAND_RANGE(KR_LIST_CMD_FIRST, KR_LIST_CMD_LAST, OnMenuCommand)
END_MESSAGE_MAP()

void CKR_ListLockSwitch::OnRButtonDown(UINT, CPoint point) { KrShowCopyRefreshMenu(this, point, KR_LOCK_CMD_REFRESH); }

void CKR_ListLockSwitch::OnMenuCommand(UINT nId) { KrRouteListCommand(this, nId); }

// ---- the pane

BEGIN_MESSAGE_MAP(CKRWnd_LockSwitch, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KRLIST_DBLCLK, OnListDblClk)
  ON_MESSAGE(WM_KRLOCK_REFRESH, OnMenuRefresh)
END_MESSAGE_MAP()

CKRWnd_LockSwitch::CKRWnd_LockSwitch() : m_account(krservice::kOptionTradeType), m_bAsked(false) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
}

int CKRWnd_LockSwitch::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_form.Create(KR_IDD_LOCKFORM, this)) return -1;
  m_form.ShowWindow(SW_SHOW);
  CRect rc;
  GetClientRect(&rc);
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, rc, this, 1)) return -1;
  m_list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.EnableSort(1, 1);
  m_heads[0] = krquery::ListHead({"证券代码", 31005, 60, 24, 0, 80, 5, 2});
  m_heads[1] = krquery::ListHead({"证券名称", 31005, 84, 24, 0, 100, 5, 2});
  m_heads[2] = krquery::ListHead({"可锁定数", 31006, 157, 8, 0, 80, 3, 2});
  m_heads[3] = krquery::ListHead({"可解锁数", 31006, 149, 8, 0, 80, 3, 2});
  m_heads[4] = krquery::ListHead({"资金帐号", 31005, 24, 16, 0, 60, 5, 2});
  m_list.SetHeadDef(m_heads, 5, sizeof(CKROptionAnsFun0307), 2);
  m_list.ShowWindow(SW_SHOW);
  return 0;
}

void CKRWnd_LockSwitch::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_form.m_hWnd) m_form.MoveWindow(0, 0, 220, cy);
  if (m_list.m_hWnd) m_list.MoveWindow(220, 0, cx - 224, cy - 2);
}

void CKRWnd_LockSwitch::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (bShow) ReqLockData();
}

int CKRWnd_LockSwitch::ReqLockData() {
  if (!m_account.Hold()) return 0;
  m_bAsked = true;
  const krcover::Accounts a = KrLockAccountsOf(m_account);
  const CKRStockReqFun0302 covered = krcover::CoveredQuery(a);
  const CKROptionReqFun0504 unlockable = krcover::UnlockableQuery(a);
  if (!KrServiceSend(m_hWnd, krcover::kFunCovered, m_account.ServerId(), &covered, sizeof covered, KR_SERVICE_NO_ARRAYS))
    KrServiceLog(krcover::kLogModule, 6, "备兑持仓查询发送失败");
  const bool sent = KrServiceSend(m_hWnd, krcover::kFunUnlockable, m_account.ServerId(), &unlockable, sizeof unlockable,
                                  KR_SERVICE_ARRAYS_1);
  if (!sent) KrServiceLog(krcover::kLogModule, 6, "备兑持仓可划转查询发送失败");
  return sent ? 1 : -1;
}

LRESULT CKRWnd_LockSwitch::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.result != 0 || (head.funNo != krcover::kFunCovered && head.funNo != krcover::kFunUnlockable)) return 1;
  const int size = head.funNo == krcover::kFunCovered ? sizeof(CKROptionAnsFun0307) : sizeof(CKROptionAnsFun0504);
  const int n = ans.Fetch(m_account.ServerId(), size);
  krcover::MergeRows(m_rows, head.funNo, ans.Rows<char>(), n);
  m_list.SetListDataPiont(m_rows.rows.empty() ? nullptr : reinterpret_cast<char*>(m_rows.rows.data()),
                          static_cast<int>(m_rows.rows.size()));
  if (!m_rows.rows.empty()) m_form.SetPaneRows(m_rows.rows);
  return 1;
}

LRESULT CKRWnd_LockSwitch::OnListDblClk(WPARAM wParam, LPARAM) {
  const int row = (int)wParam;
  if (row < 0) return 0;
  char* records = nullptr;
  int count = 0;
  m_list.GetListDataPiont(records, count);
  if (!records || row >= count) return 0;
  m_form.SelectRow(reinterpret_cast<const CKROptionAnsFun0307*>(records)[row]);
  return 1;
}

LRESULT CKRWnd_LockSwitch::OnMenuRefresh(WPARAM wParam, LPARAM) {
  // The host's request after opening (wParam 1) only when showing the pane did not ask already.
  if (wParam == KR_LOCK_REFRESH_UNLESS_ASKED && m_bAsked) return 1;
  ReqLockData();
  return 1;
}

// ---- the host

IMPLEMENT_DYNCREATE(CKRDialog_CallLockSwitch, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_CallLockSwitch, CKR_DialogExt)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKRDialog_CallLockSwitch::CKRDialog_CallLockSwitch() : CKR_DialogExt(KR_IDD_LOCKHOST, nullptr) {}

CKRDialog_CallLockSwitch::~CKRDialog_CallLockSwitch() {
  if (m_pane.m_hWnd) m_pane.DestroyWindow();
}

BOOL CKRDialog_CallLockSwitch::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  CRect rc;
  GetClientRect(&rc);
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  m_pane.Create(cls, "锁定/解锁", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc, this, KR_ID_LOCK_PANE);
  Place();
  HoldLeastSize();
  // The lists are asked for once the window is up, whether or not the pane saw itself shown.
  if (m_pane.m_hWnd) m_pane.PostMessage(WM_KRLOCK_REFRESH, KR_LOCK_REFRESH_UNLESS_ASKED, 0);
  // The keys typed the moment the window shows go to 证券代码: it is the window's first field, and it holds the
  // focus from the start (the dialog's own choice would be the pane, which takes no keys, until the window's
  // first activation moved it on).
  CWnd* code = m_pane.m_hWnd ? m_pane.Form().GetDlgItem(KR_IDC_LOCK_CODE) : nullptr;
  if (!code) return TRUE;
  AfxSetFirstField(this, code);
  code->SetFocus();
  return FALSE;
}

BOOL CKRDialog_CallLockSwitch::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the window (the form's code field has taken its Enter before this).
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CKRDialog_CallLockSwitch::Place() {
  if (!m_pane.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_pane.MoveWindow(1, 0, rc.Width() - 3, rc.Height() - 3);
}

void CKRDialog_CallLockSwitch::OnSize(UINT nType, int cx, int cy) {
  CKR_DialogExt::OnSize(nType, cx, cy);
  Place();
}

void CKRDialog_CallLockSwitch::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  Place();
}

CSize CKRDialog_CallLockSwitch::LeastClientSize() const {
  if (!m_pane.m_hWnd) return CSize(0, 0);
  CRect outer, client;
  GetWindowRect(&outer);
  GetClientRect(&client);
  // The pane stands 1 pixel in and 3 short of the client's right and bottom; its form keeps its controls where
  // the template put them.
  const CSize form = ChildrenExtent(const_cast<CKRWnd_LockSwitch&>(m_pane).Form());
  return CSize(std::max<int>(600 - (outer.Width() - client.Width()), 4 + form.cx),
               std::max<int>(200 - (outer.Height() - client.Height()), 3 + form.cy));
}
