// The registered window: the tab strip over the fund page and the stock page, and the page hosts.
#include <algorithm>

#include "KrAllocationDesk.h"
#include "KrWindowKeys.h"

// Builds a tab strip with two host windows, each holding one dialog page, and keeps strip, hosts
// and pages sized to the window. Creating a host creates its page at once, so both pages start up
// when the window opens and not when their tab is first chosen. Resizing runs downwards from the
// window to the strip and from each host to its page, while the least size is gathered upwards
// from the pages. A trade password message is passed to both pages, whichever is showing.
IMPLEMENT_DYNCREATE(CKR_FundStockTransferDlg, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKR_FundStockTransferDlg, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(WM_KR_TRADEPASSWORD, OnUpdateTradePassWord)
  ON_MESSAGE(WM_KR_WNDINIT, OnWndInit)
END_MESSAGE_MAP()

CKR_FundStockTransferDlg::CKR_FundStockTransferDlg() : CKR_DialogExt(KR_IDD_FUNDSTOCK, nullptr) {}

CKR_FundStockTransferDlg::~CKR_FundStockTransferDlg() {
  // Done in the destructor's body, while the host and page members still exist, because destroying
  // the strip also destroys their windows.
  if (m_tab.m_hWnd) m_tab.DestroyWindow();
}

BOOL CKR_FundStockTransferDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the pages' templates are this library's
  // Without a strip the window still opens, empty. The other methods therefore test the strip's or
  // pages' handles before using them.
  if (!m_tab.Create(CRect(0, 0, 600, 400), this)) return TRUE;
  m_tab.SetStyle(KR_TAB_TOP);
  m_tab.SetTopTabLook(KR_TOPTAB_WIDE);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  // This runs the host's OnCreate and with it the page's OnInitDialog, so the fund page has
  // already sent its first queries before AddPage is reached.
  m_fundHost.Create(cls, "资金调拨", style, CRect(0, 0, 1000, 400), &m_tab, KR_ID_ALLOC_FUNDHOST);
  m_stockHost.Create(cls, "股份调拨", style, CRect(0, 0, 1000, 400), &m_tab, KR_ID_ALLOC_STOCKHOST);
  m_tab.AddPage(&m_fundHost, "资金调拨");
  m_tab.AddPage(&m_stockHost, "股份调拨");
  m_tab.SetActivePage(0);
  m_tab.Relayout();
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(0, 0, rc.Width() - 2, rc.Height());
  m_tab.Invalidate(TRUE);
  HoldLeastSize();
  return TRUE;
}

CSize CKR_FundStockTransferDlg::LeastClientSize() const {
  // Until the strip and both hosts exist there is nothing to measure, and 0 by 0 is returned.
  if (!m_tab.m_hWnd || !m_fundHost.m_hWnd || !m_stockHost.m_hWnd) return CSize(0, 0);
  const CSize fund = m_fundHost.m_page.LeastClientSize(), stock = m_stockHost.m_page.LeastClientSize();
  // The strip's own rows and edges around the page hosts, and the 2 pixels the strip leaves on the right.
  CRect strip, host;
  m_tab.GetWindowRect(&strip);
  m_fundHost.GetWindowRect(&host);
  // The larger page decides, so either tab fits. If the pages need 390 by 185 and the strip is 600
  // by 400 around a host of 596 by 370, the result is 390 + 4 + 2 = 396 by 185 + 30 = 215.
  return CSize(std::max<int>(fund.cx, stock.cx) + strip.Width() - host.Width() + 2,
               std::max<int>(fund.cy, stock.cy) + strip.Height() - host.Height());
}

void CKR_FundStockTransferDlg::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  // Position changes also arrive while the dialog is being created, before OnInitDialog has made
  // the strip.
  if (!m_tab.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(0, 0, rc.Width() - 2, rc.Height());
}

LRESULT CKR_FundStockTransferDlg::OnUpdateTradePassWord(WPARAM, LPARAM) {
  // RebindAccount sends no query itself, so the fund lists keep their rows until something asks
  // for them again.
  if (m_fundHost.m_page.m_hWnd) m_fundHost.m_page.RebindAccount();
  if (m_stockHost.m_page.m_hWnd) m_stockHost.m_page.ReGetTradeAccountInfo();
  return 0;
}

LRESULT CKR_FundStockTransferDlg::OnWndInit(WPARAM, LPARAM) { return 0; }

// ---- page hosts

BEGIN_MESSAGE_MAP(CKR_FundTransferWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

int CKR_FundTransferWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The page's template is looked up in the current module, so the state must be switched before
  // Create. A failed page returns -1, which makes the host's own creation fail too.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_page.Create(KR_IDD_FUNDPAGE, this)) return -1;
  m_page.ShowWindow(SW_SHOW);
  return 0;
}

void CKR_FundTransferWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The page fills its host. The flags keep a resize from activating the page or changing its
  // place in the z-order.
  if (m_page.m_hWnd) m_page.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

BEGIN_MESSAGE_MAP(CAllocationDeskWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

int CAllocationDeskWnd::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // As in the fund host, the stock page is made inside the host's creation, and its failure is the
  // host's failure.
  if (!m_page.Create(KR_IDD_STOCKPAGE, this)) return -1;
  m_page.ShowWindow(SW_SHOW);
  return 0;
}

void CAllocationDeskWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_page.m_hWnd) m_page.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}
