// The stock page: both centres' transferable positions and the stock allocation between them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AllocationTexts.h"
#include "KrAllocationDesk.h"
#include "KrOrderBoxRules.h"
#include "KrWindowKeys.h"

using kralloc::kDirections;
using kralloc::kNoAccount;

BEGIN_MESSAGE_MAP(CAllocationDeskDlg, CDialogEx)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnDorpWndSelect)
  ON_BN_CLICKED(KR_IDC_STOCK_TRANSFER, OnBnClickedTransferbtn)
  ON_CBN_SELCHANGE(KR_IDC_STOCK_DIRECT, OnCbnSelchangeStockdirectCombo)
  ON_EN_CHANGE(KR_IDC_STOCK_CODE, OnEnChangeStockidEdit)
  ON_MESSAGE(WM_KRALLOC_DBLCLK_NC, OnMsgListDBDownNC)
  ON_MESSAGE(WM_KRALLOC_DBLCLK_FC, OnMsgListDBDownFC)
  ON_MESSAGE(WM_KRALLOC_REFRESH, OnMsgListRefresh)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CAllocationDeskDlg::CAllocationDeskDlg()
    : CDialogEx(KR_IDD_STOCKPAGE, nullptr), m_account(krservice::kStockTradeType), m_nMarket(0), m_nHolder(-1), m_nAsking(0) {
  m_editQuantity.m_bDecimal = FALSE;  // shares are whole
  m_editQuantity.m_bGrouping = FALSE;
  m_editQuantity.m_bNegative = FALSE;
}

CAllocationDeskDlg::~CAllocationDeskDlg() {}

BOOL CAllocationDeskDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_editCode.SubclassDlgItem(KR_IDC_STOCK_CODE, this);
  m_comboDirect.SubclassDlgItem(KR_IDC_STOCK_DIRECT, this);
  m_editQuantity.SubclassDlgItem(KR_IDC_STOCK_QUANTITY, this);
  m_editCode.OnCreate_Drop(KR_SEARCH_STOCK);
  m_editCode.LimitText(6);
  for (const char* d : kDirections) m_comboDirect.AddString(d);
  m_comboDirect.SetCurSel(0);
  m_listNC.CreateHost(this, "NC股份调拨", 1);
  m_listFC.CreateHost(this, "FC股份调拨", 0);
  Layout();
  QueryTransferStockMax(krservice::kFastCentre);
  QueryTransferStockMax(krservice::kOrdinaryCentre);
  return TRUE;
}

BOOL CAllocationDeskDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    // Enter in a whole code goes on to the quantity, as the pick of a listed code does. The code's row may not be
    // there yet (the lists' answers are late): the quantity typed next must not land on the code.
    if (pMsg->hwnd == m_editCode.m_hWnd && m_editCode.GetWindowTextLength() == 6 && m_editQuantity.m_hWnd &&
        m_editQuantity.IsWindowVisible()) {
      m_editQuantity.SetFocus();
      m_editQuantity.SetSel(0, -1);
    }
    return TRUE;
  }
  if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) && m_editCode.m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && pMsg->hwnd != m_editCode.m_hWnd)
    m_editCode.SetTipWndHide();
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CAllocationDeskDlg::ShowMessage(const char* text) {
  CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
  KrServiceMessage(this, text);
}

bool CAllocationDeskDlg::GetTradeAccountInfo() { return m_account.Hold(); }

void CAllocationDeskDlg::ReGetTradeAccountInfo() { m_account.Rebind(); }

void CAllocationDeskDlg::EmptyAccount() { SetDlgItemText(KR_IDC_STOCK_AVAILABLE, ""); }

void CAllocationDeskDlg::QueryTransferStockMax(int system, bool userAsked) {
  if (!GetTradeAccountInfo()) {
    if (userAsked) ShowMessage(kNoAccount);
    return;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKRStockReqFun0407 row = krservice::CentreStocksRow(common, system);
  if (KrServiceSend(m_hWnd, krservice::kFunCentreStocks, m_account.ServerId(), &row, sizeof row)) {
    ++m_nAsking;
    m_queryMark = AfxInputMark();
  } else
    KrServiceLog(KR_ALLOC_LOG_MODULE, 6, system == 0 ? "普通交易中心可转数量查询发送失败" : "极速交易中心可转数量查询发送失败");
}

int CAllocationDeskDlg::GetOperateHolder() {
  m_account.HolderRow(m_nMarket, &m_nHolder);
  return m_nHolder;
}

void CAllocationDeskDlg::OnBnClickedTransferbtn() {
  if (!GetTradeAccountInfo()) {
    ShowMessage(kNoAccount);
    return;
  }
  UpdateData(TRUE);
  const int direction = m_comboDirect.GetCurSel() < 0 ? 0 : m_comboDirect.GetCurSel();
  CString text;
  m_editQuantity.GetWindowText(text);
  // Whole shares as typed: "1.5", "1,000" or "-1" is refused, never read as another number.
  const long long quantity = KrOrderQuantity(text);
  if (quantity <= 0) {
    ShowMessage("调拨数量不正确,请重新输入！");
    m_editQuantity.SetFocus();
    return;
  }
  CString code;
  m_editCode.GetWindowText(code);
  // The market is the code's own, from the source centre's list. A code that list does not show while its
  // query is still out (the link is slow) waits for it: sent now, it would go with another code's market.
  const CKRStockAnsFun0407* listed = SourceRowOf((LPCSTR)code, direction);
  if (listed != nullptr) {
    m_nMarket = krservice::StockFormOf(listed).market;
  } else if (m_nAsking > 0) {
    ShowMessage("可转数量正在查询中,请稍后再试！");
    return;
  }
  if (GetOperateHolder() < 0) {
    MessageBox("股东代码获取失败!", "提示", MB_OK);
    return;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const std::string holder = krservice::HolderCode(m_account.HolderRow(m_nMarket));
  const CKRStockReqFun0405 row =
      krservice::StockAllocationRow(common, direction, m_nMarket, holder, std::string((LPCSTR)code), quantity);
  if (!KrServiceSend(m_hWnd, krservice::kFunStockAllocation, m_account.ServerId(), &row, sizeof row)) {
    KrServiceLog(KR_ALLOC_LOG_MODULE, 6, "股份调拨指令发送失败");
    ShowMessage("股份调拨指令发送失败!");
  }
}

LRESULT CAllocationDeskDlg::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.funNo == krservice::kFunStockAllocation) {
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKRStockAnsFun0404));
    const CKRStockAnsFun0404* rows = ans.Rows<CKRStockAnsFun0404>();
    const int failed = krservice::FirstFailedRow(rows, n);
    if (head.result == 0 && failed < 0) {
      ShowMessage("股份调拨成功！");
      CString code;
      m_editCode.GetWindowText(code);
      m_strPending = (LPCSTR)code;
      QueryTransferStockMax(krservice::kFastCentre);
      QueryTransferStockMax(krservice::kOrdinaryCentre);
    } else {
      const std::string why = failed >= 0 ? krservice::RowText(rows[failed]) : head.error;
      char line[256];
      std::snprintf(line, sizeof line, "股份调拨失败，失败原因:%s", why.c_str());
      ShowMessage(line);
    }
    return 1;
  }
  if (head.funNo == krservice::kFunCentreStocks && m_nAsking > 0) --m_nAsking;
  if (head.funNo == krservice::kFunCentreStocks && head.result == 0) {
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKRStockAnsFun0407));
    const CKRStockAnsFun0407* rows = ans.Rows<CKRStockAnsFun0407>();
    m_rows.assign(rows, rows + n);
    const int direction = m_comboDirect.m_hWnd ? m_comboDirect.GetCurSel() : -1;
    const krservice::StockAnswerPlan plan = krservice::PlanStockAnswer(m_rows.data(), n, direction, m_strPending);
    if (plan.emptyForm) {
      SetDlgItemText(KR_IDC_STOCK_AVAILABLE, "0");
      SetDlgItemText(KR_IDC_STOCK_NAME, "");
      return 1;
    }
    if (plan.list < 0) return 1;
    if (plan.form && plan.row >= 0) {
      // The code the form holds keeps its own row when the answer lists it (the trader typed it while the
      // answer was on its way).
      CString code;
      m_editCode.GetWindowText(code);
      const int typed = krservice::StockRowOf(m_rows.data(), n, (LPCSTR)code);
      SetDlgPara(&m_rows[typed >= 0 ? typed : plan.row], true);
    }
    if (plan.clearPending) m_strPending.clear();
    CKRWnd_StockList& list = plan.list == krservice::kOrdinaryCentre ? m_listNC : m_listFC;
    if (list.List().m_hWnd) list.List().SetListDataPiont(reinterpret_cast<char*>(m_rows.data()), n);
    return 1;
  }
  if (head.funNo == krservice::kFunCentreStocks) KrServiceLog(KR_ALLOC_LOG_MODULE, 6, "可转数量查询失败");
  return 1;
}

void CAllocationDeskDlg::SetDlgPara(const CKRStockAnsFun0407* row, bool fromAnswer) {
  const krservice::StockForm f = krservice::StockFormOf(row);
  // An answer that comes while the trader types in the form (its code or its quantity has the focus) leaves his
  // field, caret and keys alone: it only brings the shown row of the code he has up to date, and a row of
  // another code leaves the form as it is.
  const HWND focus = ::GetFocus();
  const bool typing = focus != nullptr && (focus == m_editCode.m_hWnd || focus == m_editQuantity.m_hWnd);
  if (fromAnswer && typing) {
    CString code;
    m_editCode.GetWindowText(code);
    if (!f.hasRow || f.code != (LPCSTR)code) return;
    m_nMarket = f.market;
    SetDlgItemText(KR_IDC_STOCK_AVAILABLE, f.quantity.c_str());
    SetDlgItemText(KR_IDC_STOCK_NAME, f.name.c_str());
    return;
  }
  if (f.hasRow) {
    m_editCode.SetEditText(f.code.c_str(), -1);
    m_nMarket = f.market;
    if (m_comboDirect.m_hWnd) m_comboDirect.SetCurSel(f.direction);
  }
  SetDlgItemText(KR_IDC_STOCK_AVAILABLE, f.quantity.c_str());
  SetDlgItemText(KR_IDC_STOCK_NAME, f.name.c_str());
  // On to the quantity only on the page the trader sees, and from an answer only while the focus is on this
  // page (another window's field is never taken) and his hand has not been on the window since the query left
  // (a button he is pressing keeps the focus, or his click would be lost). The quantity left from the transfer
  // before is selected whole, so that the one typed next replaces it.
  if (!f.hasRow || !m_editQuantity.m_hWnd || !m_editQuantity.IsWindowVisible()) return;
  if (fromAnswer && (focus == nullptr || !::IsChild(m_hWnd, focus) || AfxHandSince(m_hWnd, m_queryMark))) return;
  m_editQuantity.SetFocus();
  m_editQuantity.SetSel(0, -1);
}

void CAllocationDeskDlg::TakeListRow(CKRWnd_StockList& list, int row) {
  char* records = nullptr;
  int count = 0;
  if (!list.List().m_hWnd) return;
  list.List().GetListDataPiont(records, count);
  if (!records || row < 0 || row >= count) return;
  SetDlgPara(reinterpret_cast<const CKRStockAnsFun0407*>(records) + row);
}

LRESULT CAllocationDeskDlg::OnDorpWndSelect(WPARAM wParam, LPARAM) {
  m_editCode.SetTipWndHide();
  const std::string code = wParam ? reinterpret_cast<const char*>(wParam) : "";
  CKRWnd_StockList& list = m_comboDirect.GetCurSel() == 1 ? m_listFC : m_listNC;
  if (!list.List().m_hWnd) {
    SetDlgItemText(KR_IDC_STOCK_NAME, "");
    return 1;
  }
  if (const CKRStockAnsFun0407* row = SourceRowOf(code, m_comboDirect.GetCurSel())) {
    SetDlgPara(row);
    return 1;
  }
  SetDlgItemText(KR_IDC_STOCK_AVAILABLE, "0");
  SetDlgItemText(KR_IDC_STOCK_NAME, "");
  return 0;
}

const CKRStockAnsFun0407* CAllocationDeskDlg::SourceRowOf(const std::string& code, int direction) {
  CKRWnd_StockList& list = direction == 1 ? m_listFC : m_listNC;
  if (!list.List().m_hWnd) return nullptr;
  char* records = nullptr;
  int count = 0;
  list.List().GetListDataPiont(records, count);
  const CKRStockAnsFun0407* rows = reinterpret_cast<const CKRStockAnsFun0407*>(records);
  const int at = krservice::StockRowOf(rows, count, code);
  return at >= 0 ? &rows[at] : nullptr;
}

LRESULT CAllocationDeskDlg::OnMsgListDBDownNC(WPARAM wParam, LPARAM) {
  TakeListRow(m_listNC, (int)wParam);
  return 0;
}

LRESULT CAllocationDeskDlg::OnMsgListDBDownFC(WPARAM wParam, LPARAM) {
  TakeListRow(m_listFC, (int)wParam);
  return 0;
}

LRESULT CAllocationDeskDlg::OnMsgListRefresh(WPARAM wParam, LPARAM) {
  QueryTransferStockMax((int)wParam, true);
  return 0;
}

void CAllocationDeskDlg::OnCbnSelchangeStockdirectCombo() { QueryTransferStockMax(m_comboDirect.GetCurSel(), true); }

void CAllocationDeskDlg::OnEnChangeStockidEdit() {
  CString code;
  m_editCode.GetWindowText(code);
  if (code.GetLength() != 6) SetDlgItemText(KR_IDC_STOCK_NAME, "");
}

void CAllocationDeskDlg::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  Layout();
}

void CAllocationDeskDlg::OnWindowPosChanged(WINDOWPOS* pPos) { CDialogEx::OnWindowPosChanged(pPos); }

void CAllocationDeskDlg::Layout() {
  if (!m_listNC.m_hWnd || !m_listFC.m_hWnd) return;
  KrPlaceCentreLists(*this, KR_IDC_STOCK_TRANSFER, m_listNC, m_listFC, KR_IDC_STOCK_NC_CAPTION, KR_IDC_STOCK_FC_CAPTION);
}

CSize CAllocationDeskDlg::LeastClientSize() const {
  return KrCentreListsLeast(*this, KR_IDC_STOCK_TRANSFER, m_listNC, m_listFC, KR_IDC_STOCK_NC_CAPTION,
                            KR_IDC_STOCK_FC_CAPTION);
}
